/*
 * Checks drawAhead with pictures from ZarvoPicture, which decode only when drawn. drawAhead
 * returns before any decoding and then paints the component on later messages, one band of rows
 * per message, until all its height is covered. Only pictures a frame would draw get decoded, and
 * the component looks the same as one never drawn ahead. If the component is deleted before its
 * messages run, nothing is drawn. For an opaque component the picture drawn ahead becomes its
 * cached image for the first frame only, and changes made since then are drawn over it.
 */
#include "PaintProbe.h"
#include "ZarvoDrawAhead.h"
#include "ZarvoImageComponent.h"
#include "ZarvoPicture.h"
#include "zarvo_pictures.h"

#include <gtest/gtest.h>

namespace
{
// Two visible pictures, one at the top and one at y 300 below the first band, plus a hidden child
// with its own picture; a second, untouched instance serves as the reference.
struct PicturesAtTopAndBottom : juce::Component
{
    PicturesAtTopAndBottom()
    {
        setSize (300, 360);
        top.setImage (ZarvoPicture::load (BinaryData::ArpBtnOn_Off_png, BinaryData::ArpBtnOn_Off_pngSize));
        bottom.setImage (ZarvoPicture::load (BinaryData::ArpLatchOn_Off_png, BinaryData::ArpLatchOn_Off_pngSize));
        top.setBounds (10, 10, 40, 40);
        bottom.setBounds (200, 300, 40, 40);   // below the first band of rows
        addAndMakeVisible (top);
        addAndMakeVisible (bottom);
        addChildComponent (hidden);
        hidden.setImage (ZarvoPicture::load (BinaryData::ArpLatchOn_Hover_png, BinaryData::ArpLatchOn_Hover_pngSize));
        hidden.setBounds (100, 100, 40, 40);
    }

    ZarvoImageComponent top, bottom, hidden;
};

bool runMessageLoopUntil (const std::function<bool()>& done)
{
    // Runs the message loop in 5 ms slices until done holds or 5000 ms pass, then returns done()
    // so the caller can assert on it.
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

// Every message posted before this one has been delivered.
void runPostedMessages()
{
    bool reached = false;
    // Queued behind every message already posted, so once it runs they have all run.
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    runMessageLoopUntil ([&reached] { return reached; });
}
} // namespace

TEST (DrawAhead, DecodesWhatTheComponentShowsOverItsWholeHeightLaterAndLeavesItsPixelsAsTheyWere)
{
    // Lets the image cache drop pictures left from earlier tests, so the pictures here start
    // undecoded.
    juce::ImageCache::releaseUnusedImages();
    PicturesAtTopAndBottom drawn, fresh;

    drawAhead (drawn);
    EXPECT_FALSE (ZarvoPicture::isDecoded (drawn.top.getImage())) << "not while the caller waits";
    // The bottom picture lies below the first band, so seeing it decoded shows every band was
    // drawn.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ZarvoPicture::isDecoded (drawn.bottom.getImage()); })) << "every band of rows is drawn";
    EXPECT_TRUE (ZarvoPicture::isDecoded (drawn.top.getImage()));
    runPostedMessages();
    // The hidden child is never painted, so its picture stays undecoded even after all posted
    // messages have run.
    EXPECT_FALSE (ZarvoPicture::isDecoded (drawn.hidden.getImage())) << "only what a frame would draw";

    // Tolerance 0: drawing ahead must not change a single pixel compared with the fresh instance.
    EXPECT_EQ (PaintProbe::countDifferences (PaintProbe::snapshot (drawn), PaintProbe::snapshot (fresh), 0), 0);
}

TEST (DrawAhead, OfAComponentDeletedMeanwhileDrawsNothing)
{
    juce::ImageCache::releaseUnusedImages();
    auto gone = std::make_unique<PicturesAtTopAndBottom>();
    // The test holds its own reference to the picture so it can still check it after the component
    // is gone.
    const auto picture = gone->top.getImage();
    drawAhead (*gone);
    gone.reset();
    runPostedMessages();
    // Still undecoded, so the messages queued by drawAhead painted nothing once the component was
    // deleted.
    EXPECT_FALSE (ZarvoPicture::isDecoded (picture));
}

namespace
{
struct OpaqueInAWindow : juce::Component
{
    OpaqueInAWindow()
    {
        setSize (300, 360);
        // Opaque and filling the window, with a paint that fills darkslategrey, so its first frame
        // can be served from the cached image.
        content.setOpaque (true);
        content.setBounds (getLocalBounds());
        addAndMakeVisible (content);
    }

    struct Content : PicturesAtTopAndBottom
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
    } content;
};
} // namespace

TEST (DrawAhead, AnOpaqueComponentsFirstFrameIsThePictureDrawnAheadWithWhatChangedSinceDrawnOverIt)
{
    OpaqueInAWindow window, fresh;
    drawAhead (window.content);
    // For the opaque content drawAhead leaves a cached component image to be used for its first
    // frame.
    ASSERT_NE (window.content.getCachedComponentImage(), nullptr);
    for (int band = 0; band < 5; ++band)   // one band of rows per message
        runPostedMessages();
    // Drawn ahead whole; then a picture goes away and another moves.
    for (auto* w : { &window, &fresh })
    {
        w->content.top.setVisible (false);
        w->content.bottom.setTopLeftPosition (150, 150);
    }
    // Taken after the changes, the first frame must match the fresh window exactly, so the cached
    // picture plus the redrawn changes look the same as a full paint.
    EXPECT_EQ (PaintProbe::countDifferences (PaintProbe::snapshot (window), PaintProbe::snapshot (fresh), 0), 0);
    runPostedMessages();
    // Once more messages run, the cached image is removed.
    EXPECT_EQ (window.content.getCachedComponentImage(), nullptr) << "only the first frame";
}

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test thread is the message thread: timers and change messages are delivered while a
// test pumps the dispatch loop.
class MessageThreadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new MessageThreadEnvironment());
    return RUN_ALL_TESTS();
}

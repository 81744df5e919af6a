#pragma once

#include <string>

// One entry of the device's audio file lists.
struct AudioFileEntry
{
    std::string name;       // UTF-8
    bool enabled = false;   // the file may be chosen; always true in the active list
    int index = 0;          // the entry's number, 0 to 999, in its device list

    bool operator== (const AudioFileEntry& other) const
    {
        return name == other.name && enabled == other.enabled && index == other.index;
    }
    bool operator!= (const AudioFileEntry& other) const { return ! operator== (other); }
};

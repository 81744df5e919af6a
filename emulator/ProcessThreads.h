#pragma once

#include <dirent.h>

// The threads this process runs now (Linux), for the tests and benchmarks that count what a
// flood of device reports costs.
inline int threadsInProcess()
{
    int n = 0;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
            n += entry->d_name[0] != '.' ? 1 : 0;
        closedir (dir);
    }
    return n;
}

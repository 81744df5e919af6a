/*
 * Drops every trace line: the arguments are never read.
 */
#include "DebugTrace.h"

void debugTrace (const char*, ...) {}

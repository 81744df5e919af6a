/*
 * Gives debugTraceLine an empty body, so every trace line is dropped.
 */
#include "DebugTrace.h"

void debugTraceLine (const char*, ...) {}

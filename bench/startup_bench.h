// The program's own start-up time, from spawning it to its end: `--version`,
// and an offline render of one cycle (settings, preset, effects, languages
// read; nothing written).
#pragma once

void PrintStartupTimes(const char* program);

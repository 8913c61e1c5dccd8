#pragma once
// The pre-warm's time against the layout's count of it (`Prewarm/<shape>`):
// each family of shapes scaled to just under the count's cap, loaded, and
// its reset (blocks of 1024 frames) timed in thread CPU time, the best of 3;
// a table of them all at the end of the run, with the time a counted unit
// takes.

#include <string>

namespace nam::bench {

void registerPrewarmBenchmarks();
void printPrewarmTable();
// Writes each shape at its size in the table to `folder`, named by its
// place in the table (prewarm-01.nam, ...).
void writePrewarmModels(const std::string& folder);

}  // namespace nam::bench

// Widget tests load fonts; fontconfig keeps its caches until the process ends
// and the leak checker of sanitizer builds would count them as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

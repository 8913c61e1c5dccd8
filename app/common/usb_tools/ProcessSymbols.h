#pragma once
// Finds a function among the symbols already loaded in the running process
// (the program and every library it brought in), by name.
//
// Threads: any.

// The symbol's address, or null when no loaded module exports it.
void* findProcessSymbol(const char* name);

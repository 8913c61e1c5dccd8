/*
 * Looks the name up with dlsym over the global scope; a null name skips the lookup.
 */
#include "common/usb_tools/ProcessSymbols.h"

#include <dlfcn.h>

void* findProcessSymbol(const char* name) { return name != nullptr ? dlsym(RTLD_DEFAULT, name) : nullptr; }

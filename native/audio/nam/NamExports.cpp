// Model-file part of the C interface: ".nam" to ".namb" conversion.

#include "ZrUSBTools.h"
#include "audio/nam/NamToNamb.h"

extern "C" {

ZR_EXPORT const char* convertNamToNamb(const char* path) { return nam::convertNamToNambInternal(path, 0.0); }

ZR_EXPORT const char* convertNamToNambWithSlim(const char* path, double slim) {
  return nam::convertNamToNambInternal(path, slim);
}

}  // extern "C"

// The shared library is the static native library taken whole; its version
// script (ZrUSBTools.map) keeps every symbol but the C interface local.

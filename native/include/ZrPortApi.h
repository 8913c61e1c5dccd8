#pragma once
// The message-posting table a host hands to InitDartApiDL, and the layout of
// the messages the native library posts to a host's message port. Shared by
// the native library and the application: both sides compile this one header.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The table's major version the library accepts; the minor version is ignored.
#define ZR_PORT_API_MAJOR 2
#define ZR_PORT_API_MINOR 0

// Name under which the table lists the post function.
#define ZR_POST_FUNCTION_NAME "Zr_PostCObject"

typedef int64_t ZrPort;  // a message port; 0 is never a port

typedef enum ZrCObjectType {
  ZrCObject_kNull = 0,
  ZrCObject_kInt32 = 1,
  ZrCObject_kInt64 = 2,
  ZrCObject_kArray = 3,
  // Bytes whose ownership moves with the message: the receiver reads them as
  // the 64-bit address `data` and calls `finalizer(data, peer)` exactly once
  // when it is done, also when the message is dropped undelivered. When the
  // post function returns false the sender keeps ownership.
  ZrCObject_kExternalBytes = 4,
} ZrCObjectType;

typedef void (*ZrBytesFinalizer)(uint8_t* data, void* peer);

typedef struct ZrCObject {
  ZrCObjectType type;
  union {
    int32_t as_int32;
    int64_t as_int64;
    struct {
      intptr_t length;
      struct ZrCObject** values;
    } as_array;
    struct {
      uint8_t* data;
      intptr_t length;
      void* peer;
      ZrBytesFinalizer finalizer;
    } as_external_bytes;
  } value;
} ZrCObject;

// Copies `message` (not the external bytes it may carry) before it returns;
// may be called from any thread. Returns false when the port is unknown or
// closed; the message is then not delivered.
typedef bool (*ZrPostCObjectFn)(ZrPort port, ZrCObject* message);

typedef struct ZrApiEntry {
  const char* name;       // null name ends the list
  void (*function)(void);
} ZrApiEntry;

typedef struct ZrApiData {
  int major;
  int minor;
  const ZrApiEntry* functions;
} ZrApiData;

// Shapes of the messages the library posts (element 0 of the array).
enum {
  ZR_PORT_SHAPE_STATE = 0,
  ZR_PORT_SHAPE_DATA = 1,
  ZR_PORT_SHAPE_PROCESS = 2,
};

#ifdef __cplusplus
}

// Builders for the integer elements both sides put into messages.
inline ZrCObject int32Object(int32_t value) {
  ZrCObject object{};
  object.type = ZrCObject_kInt32;
  object.value.as_int32 = value;
  return object;
}

inline ZrCObject int64Object(int64_t value) {
  ZrCObject object{};
  object.type = ZrCObject_kInt64;
  object.value.as_int64 = value;
  return object;
}
#endif

#pragma once
// The C interface of the native device library ZrUSBTools.
// Every function runs on the calling thread; nothing is thrown across it.

#include <stdbool.h>
#include <stdint.h>

#include "ZrExport.h"
#include "ZrPortApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- device link ---------------------------------------------------------
//
// Calling order: InitDartApiDL once per receiving host context; scanInDevice
// and scanOutDevice for port indices; connectDevice, then at once
// registerSendPort and deviceProcessCallback; sends and updates as needed;
// checkDeviceConnecting periodically; disConnectDevice to end a connection.
//
// A device handle is an opaque token, never an address. Every export checks
// it: a null, stale (disconnected) or foreign handle gets the export's
// failure value or does nothing. Messages go to the port given with
// registerSendPort (none while it is 0); see ZrPortApi.h for their shapes.

typedef struct ZrDeviceToken* ZrDeviceHandle;

// Called once, during the scan, with the indices of the matching ports in
// system order (count 0, indices possibly null, when none match). The array
// is released when the callback returns.
typedef void (*ZrScanCallback)(int* indices, int count);

// Binds the host's post function from its table. 0, or -1 (nothing bound)
// for a null table or a major version other than ZR_PORT_API_MAJOR.
ZR_EXPORT intptr_t InitDartApiDL(const ZrApiData* data);

// Sets the message port of the device's messages; 0 posts nothing.
ZR_EXPORT void registerSendPort(ZrDeviceHandle device, int64_t port);

// Reports the MIDI inputs (outputs) whose name contains `filter`, ignoring
// case; a null or empty filter matches every port.
ZR_EXPORT void scanInDevice(const char* filter, ZrScanCallback callback);
ZR_EXPORT void scanOutDevice(const char* filter, ZrScanCallback callback);

// Opens the input and output at these scan indices as one device. The
// contexts come back as element 1 of the data and state messages (the
// send-result context is kept and never posted). Null when a port does not
// open or an index is outside the current lists.
ZR_EXPORT ZrDeviceHandle connectDevice(int inputIndex, int outputIndex, const char* productId,
                                       int64_t dataContext, int64_t stateContext, int64_t sendResultContext);

// True while both ports are present. Otherwise posts state -1 once,
// disconnects the device (its handle is stale from then on) and returns
// false; false for an unknown handle.
ZR_EXPORT bool checkDeviceConnecting(ZrDeviceHandle device);

// Stops the device; its handle is stale from then on. Unknown handles: nothing.
ZR_EXPORT void disConnectDevice(ZrDeviceHandle device);

// Sets the context of the device's process messages and starts posting
// them. 0, or -1 for an unknown handle.
ZR_EXPORT int deviceProcessCallback(ZrDeviceHandle device, int64_t context);

// Payload compression on (flag 1) or off (any other flag). 1, or 0 for an
// unknown handle.
ZR_EXPORT int setDeviceCompress(ZrDeviceHandle device, int flag);

// Sends or queues one device message; the payload is copied. The message id
// or 0 on success; -1 when it cannot be sent (unknown handle, no send path).
ZR_EXPORT int sendMidiMessage(ZrDeviceHandle device, uint32_t address, const uint8_t* payload, int length, int type);

// Runs the device's timer `id` once on the calling thread, for hosts that
// drive the library's timers themselves. Unknown handles: nothing.
// The Windows build is driven this way only: id 0 sends one frame of the
// device's queue (the queue drains only through it), 1 and 2 tick the boot
// and firmware updaters, and 9 (device may be null) runs one due timer or
// task of the library and dispatches one pending Windows message of the
// calling thread. Its host serialises sends with its id-0 calls.
ZR_EXPORT void timerCallback(ZrDeviceHandle device, int id);

// Test hook: returns f(0, 1, 0, 1, 1); -1 for a null function.
ZR_EXPORT long executeCallback(long (*f)(long, long, long, long, long));

// Starts the firmware (old-protocol) update from a ".bin" file; a running one
// starts again. 0; -1 for an unknown handle or a boot update running; -2 for
// an empty or null path, a missing file or a folder. Progress, the end and a
// file that turns out unusable arrive as process messages (status 1, 0, -1;
// frames done; total; 2). The Windows build reads the file before it
// returns: -2 also for anything but a valid plain "FRMW" image.
ZR_EXPORT int deviceStartUpdate(ZrDeviceHandle device, const char* path);

// Starts the boot (new-protocol) update of the file's boot parts. 0; -1 for
// an unknown handle or a firmware update running; -2 as deviceStartUpdate.
// Progress and the end arrive as process messages (status 1, 0, -1; a; b; 1);
// a file without usable boot parts is reported as -1. The Windows build
// reads the file before it returns: -4 when the update runs, -2 as its
// deviceStartUpdate, -1 also for an image without boot parts.
ZR_EXPORT int deviceStartBoot(ZrDeviceHandle device, const char* path);

// Compares the boot file's versions with the device's eight version numbers:
// true when the device needs the update; false for an unknown handle or a
// file that cannot be read.
ZR_EXPORT bool checkDeviceNeedUpdateBoot(ZrDeviceHandle device, const char* path, int v0, int v1, int v2, int v3,
                                         int v4, int v5, int v6, int v7);

// ---- tools ---------------------------------------------------------------

// Largest input toolStartCompress accepts: LZO1X-1's worst-case output for it
// still fits the 50,000-byte buffer the application provides.
#define ZR_TOOL_COMPRESS_MAX_INPUT 46996
// Size of the output buffer the tool functions write into at most.
#define ZR_TOOL_BUFFER_SIZE 50000

// LZO1X-1 compresses `length` bytes of `in` into `out` (at least
// ZR_TOOL_BUFFER_SIZE bytes). Returns the compressed length (an empty input
// gives LZO's 3-byte end marker), or -1 with nothing written for a null
// pointer, a negative length or more than ZR_TOOL_COMPRESS_MAX_INPUT bytes.
ZR_EXPORT int toolStartCompress(const uint8_t* in, int length, uint8_t* out);

// LZO1X decompresses `length` bytes of `in` into `out` (at least
// ZR_TOOL_BUFFER_SIZE bytes). Returns the decompressed length, or -1 with
// `out` unchanged when the input is not valid LZO1X data or does not fit.
ZR_EXPORT int toolStartDecompress(const uint8_t* in, int length, uint8_t* out);

// Converts a WAV file into a mono 44,100 Hz 24-bit WAV in the cache folder,
// a file of this process ("work-<process id>-Temporary.wav", replaced by its
// every call; the caller removes it once read, and a later start of the
// library removes it when its process has ended). Returns its UTF-8 path
// (valid for the rest of the process) or null when the file is unusable.
ZR_EXPORT const char* getNormalWav(const char* path);

// ---- drum player -----------------------------------------------------------
//
// One player per process plays a standard MIDI file through a kit of WAV
// samples on the default audio output (0 inputs, 2 outputs). A host calls an
// init export first; before that the other exports do nothing and return 0
// (getVelocity 100). Paths are UTF-8, absolute or relative to the working
// folder. The exports are serialised with each other and with the audio
// callback.

// Makes the player with the built-in kit of `folder` ("Kick.wav" on note 36
// and so on); a sample that cannot be used is skipped. Once a player exists,
// later init calls change nothing.
ZR_EXPORT void initWithWaveDicPath(const char* folder);

// The same with the kit that `folder`'s "sounds.json" describes:
// {"wavs": [{"wavName": "<file in folder>", "note": 0..127}, ...]}.
ZR_EXPORT void initWithWaveDicPathJson(const char* folder);

// Stops, then loads the MIDI file as the pattern (it does not start). A file
// that cannot be read, is over 4 MiB or is not timed in ticks per quarter
// note leaves the previous pattern loaded (logged). 1, or 0 without a player.
ZR_EXPORT int openMidiFilePath(const char* path);

// Starts the pattern from its beginning at the device's rate (44100 without
// a device); it loops when the low byte of `loop` is not 0. 1, or 0 without a
// player.
ZR_EXPORT int playDrum(int loop);

// Stops, releases every note and unloads the pattern: playDrum is then
// silent until a file is opened again. 1, or 0 without a player.
ZR_EXPORT int stopDrum(void);
// Exactly as stopDrum.
ZR_EXPORT int pauseDrum(void);

// Tempo in beats per minute from the next tick on (the file's tempo events
// are not used); 0 or less is ignored.
ZR_EXPORT void setBpm(int bpm);

// 0..99: note velocities still to come this pass become the file's own
// velocities times velocity / 100. Any other value is ignored.
ZR_EXPORT void setVelocity(int velocity);

// The velocity percentage; 100 until setVelocity changed it.
ZR_EXPORT int getVelocity(void);

// ---- model files -----------------------------------------------------------

// Converts a ".nam" model file into a ".namb" file beside it (the path up to
// its last "." in the file name, else the whole path, followed by ".namb");
// a file already there is replaced only once the new one is complete.
// Returns the constant text ".namb" (not to be freed), or null when the
// conversion failed; the reason is logged with the prefix
// "[NAMB] convertNamToNamb failed: ". Inputs over 64 MiB are refused.
ZR_EXPORT const char* convertNamToNamb(const char* path);

// The same; a "SlimmableContainer" model gives its first submodel whose
// "max_value" is greater than `slim`, else its last.
ZR_EXPORT const char* convertNamToNambWithSlim(const char* path, double slim);

// ---- clone capture ---------------------------------------------------------
//
// One capture at a time renders the test signal `inputWavPath` through the
// ".nam" model at the model's rate (48,000 Hz when it names none; 16,000 to
// 192,000 Hz), writes the rendering to `outputWavPath` (16-bit, two equal
// channels) and the test signal at that rate to "<rate>.wav" in the cache
// folder, and estimates the device's 8840-byte clone block from the pair.
// Paths are UTF-8, absolute or relative to the working folder. With a device,
// the capture reports on the device's message port (as registered at the
// start) with its process context: [2, context, device, kind, a, b, 111],
// kind 2 progress (block, blocks) per rendered block of 1024 frames and
// (-1, -1) once the block is delivered, then 3 finished, or 4 failed (the
// reason is logged). Nothing is posted without a device, a port or a
// context.

// Starts a capture into `resultBuffer`, the address of 8840 bytes that the
// caller keeps until kind 3 or 4 arrives, or until namConvertCloStop has
// returned. `lengthOut` is never written. 8840 when started; -1, with
// nothing started, for a null path, a zero buffer, a handle that is not a
// live device, or a capture running that was not stopped.
ZR_EXPORT int namConvertCloData(ZrDeviceHandle device, const char* inputWavPath, const char* outputWavPath,
                                const char* namPath, int64_t resultBuffer, int64_t lengthOut);

// The same into the file `cloneFilePath` (an existing file is deleted when the
// capture is accepted; a file that cannot be written fails the capture).
ZR_EXPORT int namConvertClo(ZrDeviceHandle device, const char* inputWavPath, const char* outputWavPath,
                            const char* namPath, const char* cloneFilePath);

// Stops the running capture: when it returns, the capture posts nothing more
// (not even its end) and no longer writes its buffer; a start made while it
// finishes runs after it. 1 when a capture was running, else 0.
ZR_EXPORT int namConvertCloStop(void);

#ifdef __cplusplus
}
#endif

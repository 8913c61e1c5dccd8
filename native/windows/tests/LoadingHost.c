/* A Windows host in C that loads ZrUSBTools.dll as any host would: by
 * LoadLibrary, every export of the module-definition file by name, the two
 * ".namb" conversions absent; timerCallback(NULL, 9) returns; and the
 * library's log, started by that first call, lies in the user's local
 * application-data folder under ZrCache and begins with its welcome line.
 *
 *   ZrLoadingHost <ZrUSBTools.dll> <ZrUSBTools.def>
 *
 * Exit status 0 when all holds; every failure is printed. */

#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef void (*TimerCallbackFn)(void* device, int id);

static int failures = 0;

static void fail(const char* what, const char* detail) {
  fprintf(stderr, "FAILED: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
  ++failures;
}

/* Checks every name listed after EXPORTS in the .def file; returns how many. */
static int checkExports(HMODULE library, const char* defPath) {
  FILE* def = fopen(defPath, "r");
  if (def == NULL) {
    fail("cannot read the module-definition file", defPath);
    return 0;
  }
  char line[256];
  int inExports = 0;
  int count = 0;
  while (fgets(line, sizeof line, def) != NULL) {
    char name[256];
    if (sscanf(line, " %255s", name) != 1 || name[0] == ';') continue;
    if (strcmp(name, "EXPORTS") == 0) {
      inExports = 1;
      continue;
    }
    if (!inExports) continue;
    ++count;
    if (GetProcAddress(library, name) == NULL) fail("export missing", name);
  }
  fclose(def);
  return count;
}

static void checkLog(void) {
  char folder[MAX_PATH];
  if (SHGetFolderPathA(NULL, CSIDL_LOCAL_APPDATA, NULL, SHGFP_TYPE_CURRENT, folder) != S_OK) {
    fail("no local application-data folder", "");
    return;
  }
  char path[MAX_PATH + 32];
  snprintf(path, sizeof path, "%s\\ZrCache\\logfile.txt", folder);
  FILE* log = fopen(path, "r");
  if (log == NULL) {
    fail("no log file", path);
    return;
  }
  /* The welcome line is the first one after the logger's line of stars. */
  char line[256];
  int found = 0;
  while (!found && fgets(line, sizeof line, log) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] == '\0' || line[0] == '*') continue;
    found = strcmp(line, "tavrin log") == 0 ? 1 : -1;
  }
  fclose(log);
  if (found != 1) fail("the log does not begin with its welcome line", path);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: ZrLoadingHost <ZrUSBTools.dll> <ZrUSBTools.def>\n");
    return 2;
  }
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == NULL) {
    fail("LoadLibrary", argv[1]);
    return 1;
  }
  const int exports = checkExports(library, argv[2]);
  if (exports == 0) fail("the module-definition file lists no export", argv[2]);
  const char* absent[] = {"convertNamToNamb", "convertNamToNambWithSlim"};
  for (size_t i = 0; i < sizeof absent / sizeof absent[0]; ++i)
    if (GetProcAddress(library, absent[i]) != NULL) fail("export present", absent[i]);

  TimerCallbackFn timerCallback = (TimerCallbackFn)(void*)GetProcAddress(library, "timerCallback");
  if (timerCallback != NULL) {
    timerCallback(NULL, 9);
    checkLog();
  }
  FreeLibrary(library);
  printf("%d exports found, %d failures\n", exports, failures);
  return failures == 0 ? 0 : 1;
}

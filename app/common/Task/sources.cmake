# The state-machine task manager and the IR and clone upload tasks.
zr_app_sources(core
  ZrTaskManager.h
  ZrTaskManager.cpp
  ImportRecords.h
  ImportRecords.cpp
  ImportDialogs.h
  ImportDialogs.cpp
  NormalWavWorker.h
  NormalWavWorker.cpp
  ZrUploadTask.h
  ZrUploadTask.cpp
  IR_ImportTask.h
  IR_ImportTask.cpp
  CLONE_ImportTask.h
  CLONE_ImportTask.cpp
)

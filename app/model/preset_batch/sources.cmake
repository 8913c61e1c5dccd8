# The preset batch engine: jobs that import, delete or export presets one at
# a time against the device, published on the instance's bus after each step.
zr_app_sources(core
  PsExportIrOperate.h
  PsExportIrOperate.cpp
  ZrModelOperate.h
  ZrModelOperate.cpp
  ZrModelExport.h
  ZrModelExport.cpp
  ZrModelUploadCenter.h
  ZrModelUploadCenter.cpp
)

# The device data model: the preset and its block list, the preset
# controller with its commands, requests and waits, the reply parser, the
# global settings and EQ models with their JSON forms, the ".prst" decoder,
# the effect catalogue with its embedded asset, value display and the
# common helpers.
zr_app_sources(core
  ZrBaseDefine.h
  ZrBaseDefine.cpp
  ZrPresetDimensions.h
  ZrPresetListModel.h
  ZrModelPreset.h
  ZrModelPreset.cpp
  ZrModelPresetJson.cpp
  ZrModelPresetControl.h
  ZrModelPresetControl.cpp
  ZrPrstDecoder.h
  ZrPrstDecoder.cpp
  ZrJsonForm.h
  ZrJsonForm.cpp
  ZrRecordForm.h
  ZrRecordFormImpl.h
  ZrModelSender.h
  ZrModelSender.cpp
  ZrGlobalModel.h
  ZrGlobalModel.cpp
  ZrGlobalEQModel.h
  ZrGlobalEQModel.cpp
  NumberText.h
  NumberText.cpp
  ValueDisplayKeys.h
  ValueDisplayKeys.cpp
  ValueDisplay.h
  ValueDisplay.cpp
  ZrEnumText.h
  ZrCommonHelpers.h
  ZrCommonHelpers.cpp
  ZrConnectionLifecycle.h
  ZrConnectionLifecycle.cpp
  AlgDataAsset.h
  AlgDataAsset.cpp
  alg_data.qrc
  ZrPresetCommands.cpp
  ZrPresetRequests.cpp
  ZrChainSelection.h
  ZrDeviceWaits.h
  ZrDeviceWaits.cpp
  ZrReplyParser.h
  ZrReplyParser.cpp
  ZrLoadSequence.h
  ZrLoadSequence.cpp
  ZrAlgorithmModel.h
  ZrCatalogueParser.h
  ZrCatalogueParser.cpp
  ZrModelManagerCenter.h
  ZrModelManagerCenter.cpp
  ZrKnobControl.h
  ZrKnobControl.cpp
)

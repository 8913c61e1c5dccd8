# The data model on its own: block lists, JSON forms, value display, helpers,
# the effect catalogue asset and its reader, the reply parser and the waits.
zr_add_app_test(model_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBlockListBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBlockListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetControlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetJsonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalEQModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrstDecoderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueDisplayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommonHelpersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionLifecycleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFileCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AlgDataAssetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CatalogueFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CatalogueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplyParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceWaitsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirmwareFileTest.cpp
  LIBS app_core)

# Writes and preset files through the real library, linked in-process with
# its virtual device.
zr_add_app_test(model_real_library_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBlockListBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelWritesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFileLzoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CatalogueFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceRepliesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceStateRoundTripTest.cpp
  LIBS app_core zr_native)

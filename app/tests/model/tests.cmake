# The data model on its own: block lists, JSON forms, value display, helpers.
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
  LIBS app_core)

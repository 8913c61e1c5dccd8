# Warnings for the project's own targets only: third-party code (JUCE) is
# compiled in its own target and keeps its own flags.
function(zr_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Fails when an x86-64-v3 kernel object defines shared (weak) code whose name
# does not carry the path (the kernels_x86_64_v3 namespace or a namespace
# renamed for the path): the linker keeps one copy of such code for
# the whole library, and if it picked this one, baseline callers would run
# AVX2 instructions.
# cmake "-DOBJECTS=<a.o;b.o>" -P ZrCheckKernelObjects.cmake

set(leaks "")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND nm --defined-only "${object}"
                  OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_result)
  if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REPLACE "\n" ";" nm_lines "${nm_out}")
  foreach(line IN LISTS nm_lines)
    if(line MATCHES "^[0-9a-fA-F]* +W ([^ ]+)$")
      set(name "${CMAKE_MATCH_1}")
      # clang emits these two weak in every object that throws: a vtable
      # store and a call of std::terminate, the same code on either path.
      if(NOT name MATCHES "x86_64_v3" AND NOT name MATCHES "^(__clang_call_terminate|_ZNSt9bad_allocC[12]Ev)$")
        list(APPEND leaks "${name} (${object})")
      endif()
    endif()
  endforeach()
endforeach()

if(leaks)
  list(JOIN leaks "\n  " text)
  message(FATAL_ERROR "x86-64-v3 kernels define shared code outside their namespace:\n  ${text}\n"
                      "Keep such helpers inline in the kernel's own namespace or in an unnamed namespace.")
endif()
list(LENGTH OBJECTS count)
message(STATUS "${count} x86-64-v3 kernel objects checked")

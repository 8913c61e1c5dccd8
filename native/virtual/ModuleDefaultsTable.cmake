# Turns the effect catalogue asset into the virtual device's table of
# parameter defaults, so that the device places a module with the same values
# the editor shows for it without the native library reading an application
# file at run time.
#
#   cmake -DCATALOGUE=<alg_data.json> -DOUTPUT=<table.inc> -P ModuleDefaultsTable.cmake
#
# Each line of the output is one parameter: {module index, fxid, ID, default}.

if(NOT CATALOGUE OR NOT OUTPUT)
  message(FATAL_ERROR "ModuleDefaultsTable.cmake needs CATALOGUE and OUTPUT")
endif()

file(READ "${CATALOGUE}" catalogue)

# The catalogue writes its numbers as texts; a text that is not a plain
# decimal number would otherwise turn into a wrong constant silently.
function(zr_float_literal text where out)
  if(NOT text MATCHES "^-?[0-9]+(\\.[0-9]+)?$")
    message(FATAL_ERROR "${CATALOGUE}: ${where}: \"${text}\" is not a decimal number")
  endif()
  if(NOT text MATCHES "\\.")
    string(APPEND text ".0")
  endif()
  set(${out} "${text}F" PARENT_SCOPE)
endfunction()

# The indices of the array `json`, as a list (empty for an empty array:
# foreach's RANGE would count down from 0 to -1).
function(zr_indices out json)
  string(JSON count LENGTH "${json}")
  set(indices "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(APPEND indices ${i})
    endforeach()
  endif()
  set(${out} "${indices}" PARENT_SCOPE)
endfunction()

set(lines "")
string(JSON modules GET "${catalogue}" Modules)
zr_indices(module_indices "${modules}")
foreach(m IN LISTS module_indices)
  # Parsing each small part again is fast; parsing the whole text per lookup
  # is not.
  string(JSON module GET "${modules}" ${m})
  string(JSON module_index GET "${module}" index)
  string(JSON algorithms GET "${module}" alg)
  zr_indices(algorithm_indices "${algorithms}")
  foreach(a IN LISTS algorithm_indices)
    string(JSON algorithm GET "${algorithms}" ${a})
    string(JSON fxid GET "${algorithm}" fxid)
    string(JSON widgets GET "${algorithm}" widget)
    zr_indices(widget_indices "${widgets}")
    foreach(w IN LISTS widget_indices)
      string(JSON id GET "${widgets}" ${w} ID)
      string(JSON value GET "${widgets}" ${w} defaultValue)
      set(where "module ${module_index}, fxid ${fxid}, parameter ${w}")
      if(NOT id MATCHES "^([0-9]+)(\\.[0-9]+)?$")
        message(FATAL_ERROR "${CATALOGUE}: ${where}: ID \"${id}\" is not a number")
      endif()
      set(id "${CMAKE_MATCH_1}")
      zr_float_literal("${value}" "${where}" literal)
      string(APPEND lines "    {${module_index}, ${fxid}, ${id}, ${literal}},\n")
    endforeach()
  endforeach()
endforeach()

get_filename_component(catalogue_name "${CATALOGUE}" NAME)
file(WRITE "${OUTPUT}.tmp" "// Made from ${catalogue_name} at build time; do not edit.\n${lines}")
# Unchanged content keeps its time stamp, so nothing recompiles needlessly.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

cmake_minimum_required(VERSION 3.22)
# The display handler's calls are one list (web/build/frame_calls.cmake): the page wraps exactly
# those that are not its own shapes, and the desktop's call trace of a frame, linked with --wrap
# for each (a wrapper missing from it, or one too many, fails the link), wraps exactly the list.
#
#   cmake -DSOURCE=<the project> -DPAGE=<a built page> -DTOOL=<ring-scene-expected-frame>
#         -DNM=<nm> -DNODE=<node> -P frame_calls_test.cmake
include(${SOURCE}/web/build/frame_calls.cmake)
set(listed ${RING_SCENE_FRAME_CALLS})
list(SORT listed)

# The program's script, inflated from the page as the page inflates it (web/page/boot.js).
execute_process(COMMAND ${NODE} -e [=[
const text = require('fs').readFileSync(process.argv[1], 'utf8');
const found = /<script type="text\/plain" data-deflated="base64" id="program">([A-Za-z0-9+\/=]+)\n/.exec(text);
if (!found) throw new Error('no deflated program in the page');
process.stdout.write(require('zlib').inflateSync(Buffer.from(found[1], 'base64')));
]=] ${PAGE} OUTPUT_VARIABLE program RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the page's program could not be inflated: ${errors}")
endif()
# By the name each wrapper records (the minified page keeps its strings, not its local names).
string(REGEX MATCHALL "\\.wrap\\(\"[A-Za-z]+\"," page_calls "${program}")
list(TRANSFORM page_calls REPLACE "^\\.wrap\\(\"([A-Za-z]+)\",$" "\\1")
set(listed_for_page ${listed})
list(FILTER listed_for_page EXCLUDE REGEX "^glutSolid")
list(SORT page_calls)
if(NOT page_calls STREQUAL listed_for_page)
  message(FATAL_ERROR "the page wraps ${page_calls}; the list, less the page's own shapes, is ${listed_for_page}")
endif()

execute_process(COMMAND ${NM} --defined-only ${TOOL} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${TOOL}")
endif()
string(REGEX MATCHALL " T __wrap_[A-Za-z]+" desktop_calls "${symbols}")
list(TRANSFORM desktop_calls REPLACE " T __wrap_" "")
list(SORT desktop_calls)
if(NOT desktop_calls STREQUAL listed)
  message(FATAL_ERROR "the desktop's trace wraps ${desktop_calls}; the list is ${listed}")
endif()
list(LENGTH listed count)
message(STATUS "the page and the desktop's trace follow the one list of ${count} calls")

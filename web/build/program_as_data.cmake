cmake_minimum_required(VERSION 3.22)
# Turns the program's script in the page PAGE into data: the browser reads it without parsing
# or compiling it, so the page's text is painted first, and the page runs it after that paint.
# The script is the one right after the marker that web/page/page.html puts before it; its last
# line becomes END, by which web/page/boot.js knows that the script arrived whole. Where MINIFIER
# names esbuild (web/build/web.cmake), the script is minified first. Then PYTHON deflates it
# (zlib's format, as #page-self and the session links are) into base64, which is less than half
# its size, and which boot.js inflates once the page is whole: END follows it as it is.
set(marker "<!-- the program, run by the page once its text is painted -->\n<script>")
file(READ "${PAGE}" page)
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE}: the program's script is not where web/page/page.html marks it")
endif()
string(LENGTH "${marker}" marker_length)
math(EXPR body_at "${at} + ${marker_length}")
string(SUBSTRING "${page}" 0 ${at} head)
string(SUBSTRING "${page}" ${body_at} -1 rest)
string(FIND "${rest}" "</script>" end_at)
if(end_at EQUAL -1)
  message(FATAL_ERROR "${PAGE}: the program's script has no end")
endif()
string(SUBSTRING "${rest}" 0 ${end_at} program)
string(SUBSTRING "${rest}" ${end_at} -1 tail)
if(MINIFIER)
  file(WRITE "${PAGE}.program.js" "${program}")
  execute_process(COMMAND ${MINIFIER} --minify --loader=js --charset=utf8 --log-level=warning
    INPUT_FILE "${PAGE}.program.js" OUTPUT_FILE "${PAGE}.program.min.js"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors)
    file(REMOVE "${PAGE}")
    message(FATAL_ERROR "${PAGE}: esbuild could not minify the program's script:\n${errors}")
  endif()
  file(READ "${PAGE}.program.min.js" program)
  file(REMOVE "${PAGE}.program.js" "${PAGE}.program.min.js")
endif()
string(REGEX REPLACE "[ \t\r\n]+$" "" program "${program}")
# Base64 holds no "<", so nothing in it ends the element; zlib's output is the same for the same
# text, so the release stays reproducible.
file(WRITE "${PAGE}.program.js" "${program}\n")
execute_process(COMMAND ${PYTHON} -c
  "import base64, sys, zlib; sys.stdout.write(base64.b64encode(zlib.compress(open(sys.argv[1], 'rb').read(), 9)).decode('ascii'))"
  "${PAGE}.program.js" OUTPUT_VARIABLE program RESULT_VARIABLE status)
file(REMOVE "${PAGE}.program.js")
if(NOT status EQUAL 0 OR program STREQUAL "")
  file(REMOVE "${PAGE}")
  message(FATAL_ERROR "${PAGE}: the program's script could not be deflated")
endif()
file(WRITE "${PAGE}"
  "${head}<!-- the program, run by the page once its text is painted -->\n"
  "<script type=\"text/plain\" data-deflated=\"base64\" id=\"program\">"
  "${program}\n${END}\n${tail}")

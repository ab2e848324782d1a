cmake_minimum_required(VERSION 3.22)
# Turns the program's script in the page PAGE into data: the browser reads it without parsing
# or compiling it, so the page's text is painted first, and the page runs it after that paint.
# The script is the one right after the marker that web/page.html puts before it.
set(marker "<!-- the program, run by the page once its text is painted -->\n<script>")
file(READ "${PAGE}" page)
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE}: the program's script is not where web/page.html marks it")
endif()
string(REPLACE "${marker}"
  "<!-- the program, run by the page once its text is painted -->\n<script type=\"text/plain\" id=\"program\">"
  page "${page}")
file(WRITE "${PAGE}" "${page}")

# Copies the data folders that exist from SRC to DST (script mode).
foreach(dir layouts language skins)
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir} DESTINATION ${DST})
  endif()
endforeach()
if(EXISTS ${SRC}/icons/Keltrane.ico)
  file(COPY ${SRC}/icons/Keltrane.ico DESTINATION ${DST})
endif()
# The program icon at the theme's sizes, for the window and the tray of a build run from bin/.
if(EXISTS ${SRC}/icons/hicolor)
  file(COPY ${SRC}/icons/hicolor DESTINATION ${DST}/icons)
endif()

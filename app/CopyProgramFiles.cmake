# Puts the files that the program reads from its own folder beside it: the settings files and
# the default user content, and the help pages. The .keep files only let git hold the empty content folders.
file(COPY ${SRC}/Version.cfg ${SRC}/Install.cfg DESTINATION ${DST})
file(COPY ${SRC}/default DESTINATION ${DST} PATTERN .keep EXCLUDE)
file(COPY ${SRC}/help DESTINATION ${DST})

# Fails the build when FILE is larger than LIMIT bytes (cmake -DFILE=... -DLIMIT=... -P).
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, over its limit of ${LIMIT} bytes")
endif()

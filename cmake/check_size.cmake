# Fails the build when FILE is larger than LIMIT bytes, and says so when it is larger than GOAL
# (cmake -DFILE=... -DLIMIT=... [-DGOAL=...] -P).
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, over its limit of ${LIMIT} bytes")
endif()
if(DEFINED GOAL AND size GREATER GOAL)
  message(WARNING "${FILE} is ${size} bytes, over the goal of ${GOAL} bytes")
endif()

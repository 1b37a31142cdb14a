/* A C function with a cleanup, compiled with -fexceptions: the compiler gives it the C
   personality, which the stub serves with the C++ one. */
typedef void (*Callback)(void);

static void Count(int** counter) { ++**counter; }

void CallWithCleanup(Callback callback, int* counter) {
  int* counted __attribute__((cleanup(Count))) = counter;
  callback();
}

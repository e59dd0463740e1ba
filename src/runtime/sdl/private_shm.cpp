// Linked into the programs that show the game's windows, and only there:
// it replaces the C library's shmget for the whole process.
#include <sys/shm.h>
#include <sys/syscall.h>
#include <unistd.h>

// SDL presents each window's picture through MIT-SHM segments that it
// makes readable and writable by every user (mode 0777). The game's
// segments are its own: whatever asks for one gets it for this user only.
// The X server attaches them with the game's own rights; where it cannot,
// SDL presents without shared memory.
extern "C" int shmget(key_t key, size_t size, int flags) {
    return static_cast<int>(::syscall(SYS_shmget, key, size, (flags & ~0777) | (flags & 0600)));
}

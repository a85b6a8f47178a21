// A stand-in for an outside program that runs for a while: it creates the
// file named by its first argument (so a test knows it runs), then waits
// until the file named by its second argument exists, at most the seconds
// given as its third argument (default 60), and ends with 0 (1 when the time
// ran out).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (std::FILE* started = std::fopen(argv[1], "wb")) std::fclose(started);
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    struct stat st {};
    while (stat(argv[2], &st) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

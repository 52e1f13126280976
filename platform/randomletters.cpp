#include <chrono>
#include <random>

#include "files.h"

std::string randomletters(int count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The system's random source where it has one, mixed with the clock
    // so that names differ even where it is a fixed sequence.
    unsigned long long seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<unsigned long long>(device()) << 32) ^ device();
    } catch (...) {
    }
    std::mt19937_64 generator(seed);
    std::string name;
    for (int i = 0; i < count; i++) name += letters[generator() % (sizeof letters - 1)];
    return name;
}

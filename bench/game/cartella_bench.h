// A benchmark's temporary working folder under /tmp: entra makes it current; at the end the previous folder
// is current again and this one goes with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class cartella_bench {
public:
    cartella_bench() : precedente_(std::filesystem::current_path())
    {
        char modello[] = "/tmp/quvbench-XXXXXX";
        if (mkdtemp(modello) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        radice_ = modello;
    }
    ~cartella_bench()
    {
        std::error_code e;
        std::filesystem::current_path(precedente_, e);
        std::filesystem::remove_all(radice_, e);
    }
    cartella_bench(const cartella_bench&) = delete;
    cartella_bench& operator=(const cartella_bench&) = delete;

    const std::string& radice() const { return radice_; }
    void entra() const { std::filesystem::current_path(radice_); }

private:
    std::filesystem::path precedente_;
    std::string radice_;
};

// A scratch folder for a test program's files: made on first use, removed
// with all it holds when the tests end. A test program has one, at
// namespace scope: `const ScratchFolder scratch("az-some-test");`, then
// `scratch() / "file"`.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace az::testing {

class ScratchFolder {
public:
    // The folder NAME-PID in the system's temporary folder.
    explicit ScratchFolder(std::string name) : name_(std::move(name)) { ::testing::AddGlobalTestEnvironment(new Cleanup(this)); }
    const std::filesystem::path& operator()() const {
        std::call_once(made_, [this] {
            dir_ = std::filesystem::temp_directory_path() / (name_ + "-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir_);
        });
        return dir_;
    }

private:
    class Cleanup : public ::testing::Environment {
    public:
        explicit Cleanup(const ScratchFolder* f) : folder_(f) {}
        void TearDown() override {
            if (!folder_->dir_.empty()) std::filesystem::remove_all(folder_->dir_);
        }

    private:
        const ScratchFolder* folder_;
    };

    std::string name_;
    mutable std::once_flag made_;
    mutable std::filesystem::path dir_;
};

}  // namespace az::testing

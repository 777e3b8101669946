// A folder of its own under the temporary folder for one test, benchmark or fuzzer run, taken
// away with everything in it when the holder goes out of scope.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fixtures {

class ScratchFolder {
public:
    // The name starts with `purpose`; a random tail keeps parallel runs apart.
    explicit ScratchFolder(const std::string& purpose) {
        std::random_device entropy;
        path_ = std::filesystem::temp_directory_path() /
                (purpose + "-" + std::to_string(entropy()) + std::to_string(entropy()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace fixtures

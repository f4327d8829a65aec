// A folder of its own under TMPDIR for a test's files, removed with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Makes a uniquely named folder when constructed and deletes it with its contents when destroyed,
// so the paths that file() returns are good only while the object lives.
class TempFolder {
public:
    TempFolder() {
        const char* temp = std::getenv("TMPDIR");
        std::string base = (temp && *temp ? std::string(temp) : std::string("/tmp")) + "/importer-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a null.
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            path = name.data();
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }

    std::filesystem::path path;
};

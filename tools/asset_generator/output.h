// Where the generator writes: a folder, optionally limited to named files so
// a quick run can regenerate a few files without rendering everything.
#pragma once

#include "image.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

class Output {
public:
    Output(std::filesystem::path dir, std::set<std::string> only = {})
        : dir(std::move(dir))
        , only(std::move(only)) {}

    // Whether the file (a path relative to the folder, "/" separated) is to be written.
    bool wants(const std::string& name) const { return only.empty() || only.count(name) > 0; }

    bool png(const std::string& name, const Image& image, int channels = 4) const {
        return record(writePng(dir / name, image, channels), name);
    }
    bool jpeg(const std::string& name, const Image& image, int quality) const {
        return record(writeJpeg(dir / name, image, quality), name);
    }
    bool file(const std::string& name, const std::string& bytes) const {
        return record(writeFile(dir / name, bytes), name);
    }
    bool file(const std::string& name, const std::vector<unsigned char>& bytes) const {
        return record(writeFile(dir / name, bytes), name);
    }

private:
    bool record(bool ok, const std::string& name) const {
        if (!ok)
            std::fprintf(stderr, "duoscope_asset_generator: could not write %s\n", (dir / name).c_str());
        return ok;
    }

    std::filesystem::path dir;
    std::set<std::string> only;
};

} // namespace assetgen

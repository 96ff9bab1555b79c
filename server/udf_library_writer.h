#pragma once
#include <string>

#include "platform/files.h"
#include "platform/resources.h"

// Writes one of the program's UDF libraries (a resource) into the server's
// udf folder: under a temporary name first, renamed into place only when
// complete. Later runs test only whether the library exists, so a
// half-written file under its own name would never be repaired.
class UdfLibraryWriter {
public:
    UdfLibraryWriter(ProgramResources& resources, FileSystem& files) : resources_(resources), files_(files) {}

    void ExtractResourceToFile(const std::string& ResName, const std::string& FileName);

private:
    std::string FreeTemporaryName(const std::string& FileName);

    ProgramResources& resources_;
    FileSystem& files_;
};

#pragma once
#include <memory>
#include <string>
#include <utility>

#include "platform/hashing.h"

// A held file passed on to another, which keeps the file held for as long as
// this one lives and knows the name the file has now: the base of the ways of
// running that add to what a held file does (the log, the unattended wait).
class ForwardingHeldFile : public HeldFile {
public:
    ForwardingHeldFile(std::unique_ptr<HeldFile> inner, std::string path)
        : inner_(std::move(inner)), path_(std::move(path)) {}
    std::string Sha256() override { return inner_->Sha256(); }
    void RenameTo(const std::string& path) override {
        inner_->RenameTo(path);
        path_ = path;
    }
    std::unique_ptr<RunningProgram> Start(const std::string& parameters) override {
        return inner_->Start(parameters);
    }

protected:
    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<HeldFile> inner_;
    std::string path_;
};

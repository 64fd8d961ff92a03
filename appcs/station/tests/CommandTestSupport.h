#pragma once
// A command runner for the tests of the station's instrument-side services: it starts nothing,
// records every command it is given (with the contents and mode of the private files it names, read
// while the command "runs") and plays scripted answers, by program, in order.
#include <stdlib.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "station/CommandRunner.h"

namespace StationTest
{

struct Answer
{
    unsigned int exitStatus = 0;
    std::string output;
    bool started = true;
};

struct PrivateFile
{
    std::string contents;
    mode_t mode = 0;
};

struct Call
{
    ContSrv::CommandLine line;
    // Program first, then every argument.
    std::vector<std::string> argv;
    // Files of a private directory named by an argument (whole, or after "="), as they were then.
    std::map<std::string, PrivateFile> privateFiles;
};

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FakeRunner : public ContSrv::CommandRunner
{
public:
    // Answers the next run of `program` with `answer`; a program without a script left exits 0 with
    // no output.
    void script(const std::string& program, Answer answer)
    {
        std::lock_guard<std::mutex> lock(mutex);
        scripts[program].push_back(std::move(answer));
    }

    ContSrv::CommandStatus run(const ContSrv::CommandLine& line) override
    {
        Call call;
        call.line = line;
        call.argv.push_back(line.program);
        call.argv.insert(call.argv.end(), line.arguments.begin(), line.arguments.end());
        for (const std::string& argument : line.arguments)
        {
            const std::size_t equals = argument.find('=');
            const std::string path = equals == std::string::npos ? argument : argument.substr(equals + 1);
            struct stat status
            {
            };
            if (path.find("/tarnlow-station.") != std::string::npos && ::stat(path.c_str(), &status) == 0)
                call.privateFiles[path] = PrivateFile{readWhole(path), status.st_mode & 07777};
        }
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto found = scripts.find(line.program);
            if (found != scripts.end() && !found->second.empty())
            {
                answer = found->second.front();
                found->second.pop_front();
            }
            calls.push_back(call);
        }
        if (!line.outputPath.empty() && answer.started)
            std::ofstream(line.outputPath, std::ios::binary | std::ios::trunc) << answer.output;
        return ContSrv::CommandStatus{answer.started, answer.started ? answer.exitStatus : 127u};
    }

    std::vector<Call> recorded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::vector<std::vector<std::string>> vectors()
    {
        std::vector<std::vector<std::string>> out;
        for (const Call& call : recorded())
            out.push_back(call.argv);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

private:
    std::mutex mutex;
    std::map<std::string, std::deque<Answer>> scripts;
    std::vector<Call> calls;
};

using Vectors = std::vector<std::vector<std::string>>;

// Sets a variable for one test and puts the old value back.
class ScopedVariable
{
public:
    // A null value unsets the variable for the test.
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had)
            previous = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (had)
            ::setenv(name, previous.c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    const char* name;
    bool had = false;
    std::string previous;
};

} // namespace StationTest

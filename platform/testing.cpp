// Test programs in the test process.
#include "platform/testing.h"
#include "platform/runtime.h"

#include <mutex>

namespace testing_platform {

namespace {

// Connects programs that live in one test process to a device and decides which of them the
// calling thread acts as. ConnectProgram hands the context to a list guarded by programsLock and
// gives out a raw pointer, which stays valid until DisconnectProgram erases the entry. A thread
// binds to a program before it calls Control, because the query carries that thread's id.
std::mutex programsLock;
std::vector<std::unique_ptr<ProcessContext>>& Programs()
{
    static std::vector<std::unique_ptr<ProcessContext>> programs;
    return programs;
}

}  // namespace

ProcessContext* ConnectProgram(const std::string& socketPath, const std::string& hostExePath)
{
    std::string error;
    auto program = rt::Connect(socketPath, "", hostExePath, u"", error);
    if (!program) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    ProcessContext* raw = program.get();
    {
        std::lock_guard<std::mutex> guard(programsLock);
        Programs().push_back(std::move(program));
    }
    UseProgram(raw);
    return raw;
}

void UseProgram(ProcessContext* program)
{
    rt::ThreadState* main = nullptr;
    if (program != nullptr) {
        // The program's own lock covers the lookup only and is released before BindThread.
        std::lock_guard<std::mutex> guard(program->lock);
        main = rt::FindThreadState(*program, program->hello.mainTid);
    }
    rt::BindThread(program, main);
}

void JoinProgram(ProcessContext* program) { rt::BindThread(program, nullptr); }

void DisconnectProgram(ProcessContext* program)
{
    if (program == nullptr) return;
    // Disconnecting comes first, since erasing the list entry destroys the context.
    rt::Disconnect(*program);
    std::lock_guard<std::mutex> guard(programsLock);
    std::erase_if(Programs(), [&](const std::unique_ptr<ProcessContext>& p) { return p.get() == program; });
}

bool Control(const std::vector<std::string>& args, std::string& output, bool json)
{
    proto::ControlQuery query;
    query.tid = rt::Self().tid;
    query.json = json;
    query.args = args;
    proto::ControlText reply;
    if (!rt::Call(query, reply)) {
        output = "no device";
        return false;
    }
    output = reply.text;
    return reply.error == 0;
}

}  // namespace testing_platform

// Writes the request fuzzer's seed corpus: what a few clients send, each a
// file of frames (fuzz_request_corpus DIR, normally fuzz/corpus/fuzz_requests).
// The handles in them are the first ones a new device gives out.
#include "platform/protocol.h"
#include "platform/wire.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The frames of one client, in the order it sends them.
class Client {
public:
    // Appends one encoded frame. seq_ is raised first, so a client's frames are numbered from 1 in
    // the order of the calls; the returned reference lets calls be chained.
    template <typename Message> Client& Add(const Message& message)
    {
        std::vector<uint8_t> frame = wire::EncodeMessage(proto::kRpc, ++seq_, message);
        bytes_.insert(bytes_.end(), frame.begin(), frame.end());
        return *this;
    }
    bool Save(const std::string& path) const
    {
        // Binary mode keeps a 0x0A byte in a frame from being expanded where text files translate
        // line ends. If the file cannot be opened, the write does nothing and the result is false.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        return static_cast<bool>(out);
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t seq_ = 0;
};

// No device answers while the corpus is written, so the ids it would return are predicted here. If
// its numbering changes, these must follow, or the requests name objects that do not exist.
constexpr uint32_t kFirstTid = 0x2000;
constexpr uint32_t kFirstHwnd = 0x10000;
constexpr uint32_t kFirstHandle = 0x100;
constexpr uint32_t kFirstKey = 0x1000;
constexpr uint32_t kCurrentUser = 0x80000001u;

// The greeting that opens each client here except Viewer, which builds its own.
proto::Hello Program()
{
    proto::Hello hello;
    hello.hostExePath = "/Windows/fuzz.exe";
    hello.commandLine = u"-hide";
    return hello;
}

// CreateWindow comes before the messages that name kFirstHwnd, and DestroyWindow comes last
// because it ends that handle. FindWindow asks for the title "Renamed", so it has to follow
// SetWindowText.
Client Windows()
{
    proto::CreateWindow create;
    create.tid = kFirstTid;
    create.className = u"Fuzz";
    create.title = u"Fuzz";
    create.rect = proto::Rect{0, 0, 100, 60};
    create.procAddress = 0x1000;
    Client c;
    c.Add(Program()).Add(proto::ThreadHello{}).Add(create);
    c.Add(proto::ShowWindow{kFirstTid, kFirstHwnd, 5});
    c.Add(proto::SetWindowText{kFirstHwnd, u"Renamed"}).Add(proto::GetWindowInfo{kFirstHwnd});
    c.Add(proto::SetWindowPos{kFirstTid, kFirstHwnd, -1, 10, 20, 30, 40, 0});
    c.Add(proto::Post{kFirstHwnd, 0x8001, 1, 2}).Add(proto::Send{kFirstTid, 1, kFirstHwnd, 0x8002, 3, 4});
    c.Add(proto::FindWindow{true, true, u"Fuzz", u"Renamed", 0, 0}).Add(proto::ListWindows{});
    c.Add(proto::SetForeground{kFirstTid, kFirstHwnd, false}).Add(proto::DestroyWindow{kFirstTid, kFirstHwnd});
    return c;
}

// Opens a key, works on one value through kFirstKey, then closes and deletes the key. The
// notification is requested before RegDeleteValue, so that the deletion touches a value being
// watched.
Client Registry()
{
    proto::RegSetValue set;
    set.key = kFirstKey;
    set.name = u"Value";
    set.type = 4;
    set.data = {1, 0, 0, 0};
    proto::RegNotify notify;
    notify.root = kCurrentUser;
    notify.subKey = u"Software\\Fuzz";
    notify.valueName = u"Value";
    Client c;
    c.Add(Program()).Add(proto::RegOpenKey{kCurrentUser, u"Software\\Fuzz", true}).Add(set);
    // The name was set as "Value" and is asked for as "value": registry names ignore case.
    c.Add(proto::RegQueryValue{kFirstKey, u"value", true, 4}).Add(proto::RegEnumValue{kFirstKey, 0});
    c.Add(proto::RegQueryInfoKey{kFirstKey}).Add(notify).Add(proto::RegDeleteValue{kFirstKey, u"Value"});
    c.Add(proto::RegCloseKey{kFirstKey}).Add(proto::RegDeleteKey{kCurrentUser, u"Software\\Fuzz"});
    return c;
}

// Handles are expected in steps of 4 in the order of creation: the event is 0x100, the first queue
// handle 0x104 and the second 0x108. Both queue requests use one name, so what is written through
// 0x108 can be read through 0x104. Another creation put in between would shift these numbers.
Client Objects()
{
    proto::WriteMsgQueue write;
    write.tid = kFirstTid;
    write.handle = kFirstHandle + 8;
    write.data = {1, 2, 3};
    Client c;
    c.Add(Program()).Add(proto::CreateEvent{true, false, u"FuzzEvent"});
    c.Add(proto::EventSet{kFirstHandle, proto::EventOp::Pulse});
    c.Add(proto::Wait{kFirstTid, {kFirstHandle}, false, 10});
    c.Add(proto::CreateMsgQueue{u"FuzzQueue", 4, 44, true}).Add(proto::CreateMsgQueue{u"FuzzQueue", 4, 44, false});
    c.Add(write).Add(proto::ReadMsgQueue{kFirstTid, kFirstHandle + 4, 44, 0});
    c.Add(proto::CloseHandle{kFirstHandle}).Add(proto::CreateThreadObject{}).Add(proto::Snapshot{});
    return c;
}

Client Services()
{
    // The format's figures agree with each other: 1 channel of 16 bits makes blocks of 2 bytes,
    // and 8000 of them a second make 16000 bytes.
    proto::WaveOpen wave;
    wave.formatTag = 1;
    wave.channels = 1;
    wave.samplesPerSec = 8000;
    wave.avgBytesPerSec = 16000;
    wave.blockAlign = 2;
    wave.bitsPerSample = 16;
    Client c;
    c.Add(Program()).Add(proto::PowerGetStatus{}).Add(proto::PowerSetState{u"", 0x00100000});
    c.Add(proto::LedGetInfo{1}).Add(proto::LedSet{proto::LedSettings{1, 1, 0, 0, 0, 0, 0}});
    // WaveOpen is the first request here whose handle is used, so the wave is expected at
    // kFirstHandle; a request that creates a handle must not be put before it.
    c.Add(wave).Add(proto::WaveWrite{kFirstHandle, 7, 1600, {}}).Add(proto::WaveReset{kFirstHandle});
    c.Add(proto::RadioList{}).Add(proto::ScreenProfile{}).Add(proto::ScreenRotate{90});
    c.Add(proto::NotifyAdd{u"{00000000-0000-0000-0000-000000000001}", 1, {0x10, u"Title", u"Text"}});
    c.Add(proto::PimFindContact{u"+1555"}).Add(proto::SoundPlay{proto::SoundSource::Beep, u"", 0, 100});
    return c;
}

// Greets as a Control client and sends no ThreadHello. The pen goes down and up at the same point,
// which makes a tap.
Client Viewer()
{
    proto::Hello hello;
    hello.clientKind = proto::ClientKind::Control;
    Client c;
    c.Add(hello).Add(proto::SoundListen{}).Add(proto::ViewerPen{proto::PenPhase::Down, 10, 10});
    c.Add(proto::ViewerPen{proto::PenPhase::Up, 10, 10}).Add(proto::ViewerKey{0x0D, false});
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_request_corpus DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    // The first client that cannot be saved ends the chain, and the files after it are not
    // written. Existing files of these names are replaced, so the program can be run again on the
    // same folder.
    bool ok = Windows().Save(folder + "/windows") && Registry().Save(folder + "/registry") &&
              Objects().Save(folder + "/objects") && Services().Save(folder + "/services") &&
              Viewer().Save(folder + "/viewer");
    if (!ok) std::fprintf(stderr, "fuzz_request_corpus: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}

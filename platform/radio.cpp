// The radio control library: the device lists the radios and switches
// them; the list a program gets is one block of this layer, remembered
// until FreeDeviceList so that a stray pointer is refused, not freed.
#include "platform/radio.h"
#include "platform/runtime.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Answers a program's radio calls with requests to the device and offers them by ordinal through a
// library table. GetWirelessDevices builds a chain of records whose name pointers lead into texts
// kept beside them, and files both in a map under the address of the first record, the pointer the
// caller gets. FreeDeviceList drops that entry, and all its records and names go with it.
// ChangeRadioState reads a caller's record, so it must run before the list is freed.
struct DeviceList {
    std::vector<RDD> records;
    std::vector<std::u16string> texts;
};

std::mutex listsLock;

std::map<RDD*, std::unique_ptr<DeviceList>>& Lists()
{
    static std::map<RDD*, std::unique_ptr<DeviceList>> lists;
    return lists;
}

const LibraryExport kRadioExports[] = {
    {nullptr, kGetWirelessDevicesOrdinal, reinterpret_cast<FARPROC>(&GetWirelessDevices)},
    {nullptr, kChangeRadioStateOrdinal, reinterpret_cast<FARPROC>(&ChangeRadioState)},
    {nullptr, kFreeDeviceListOrdinal, reinterpret_cast<FARPROC>(&FreeDeviceList)},
};
const LibraryTable kRadio = {u"ossvcs.dll", kRadioExports, sizeof kRadioExports / sizeof kRadioExports[0]};

}  // namespace

HRESULT GetWirelessDevices(RDD** devices, DWORD)
{
    if (devices == nullptr) return E_INVALIDARG;
    *devices = nullptr;
    proto::RadioList::Reply reply;
    if (!rt::Call(proto::RadioList{}, reply)) return E_FAIL;
    // No radios counts as success with a null list, which FreeDeviceList accepts.
    if (reply.devices.empty()) return S_OK;
    auto list = std::make_unique<DeviceList>();
    size_t count = reply.devices.size();
    list->records.resize(count);
    // Reserved first: the records point into the texts.
    list->texts.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        const proto::RadioDevice& device = reply.devices[i];
        RDD& record = list->records[i];
        list->texts.push_back(device.name);
        record.pszDeviceName = list->texts.back().data();
        list->texts.push_back(device.displayName);
        record.pszDisplayName = list->texts.back().data();
        record.dwState = device.state;
        record.dwDesired = device.state;
        record.DeviceType = static_cast<RADIODEVTYPE>(device.type);
        // With three radios, record 0 leads to 1, 1 to 2, and 2 ends the chain with null.
        record.pNext = i + 1 < count ? &list->records[i + 1] : nullptr;
    }
    RDD* head = list->records.data();
    std::lock_guard<std::mutex> guard(listsLock);
    // Moving the unique_ptr leaves the DeviceList itself in place, so head and the pointers inside
    // the records stay valid.
    Lists()[head] = std::move(list);
    *devices = head;
    return S_OK;
}

HRESULT ChangeRadioState(RDD* device, DWORD state, SAVEACTION)
{
    if (device == nullptr || device->pszDeviceName == nullptr || state > 1) return E_INVALIDARG;
    proto::RadioSet request;
    request.type = static_cast<uint32_t>(device->DeviceType);
    request.name = device->pszDeviceName;
    request.state = state;
    proto::PowerResult reply;
    if (!rt::Call(request, reply) || reply.error != 0) return E_FAIL;
    // The caller's record changes only after the device has accepted the switch.
    device->dwState = state;
    device->dwDesired = state;
    return S_OK;
}

HRESULT FreeDeviceList(RDD* devices)
{
    if (devices == nullptr) return S_OK;
    std::lock_guard<std::mutex> guard(listsLock);
    // The pointer is only looked up, not followed: a second free, or a pointer to a later record,
    // finds no entry.
    return Lists().erase(devices) == 1 ? S_OK : E_INVALIDARG;
}

const LibraryTable& RadioLibrary() { return kRadio; }

#pragma once

#include <QDir>
#include <QString>
#include <cstddef>

#include "logreader/link/NxpFlashLibrary.h"
#include "logreader/log/FrameQueue.h"
#include "logreader/log/RecordStore.h"
#include "logreader/program/FerveloSettings.h"
#include "logreader/program/StartArguments.h"
#include "platform/Services.h"

// Sizes of the two log stores; tests choose small ones to reach their ends.
struct LogStoreCapacity {
    std::size_t QueueSlots = FrameQueue::kDefaultSlots;
    std::size_t Records = RecordStore::kDefaultCapacity;
};

// Everything one run of Fervelo shares: its seams and folders, and (as they are built) the
// settings, the device link and the record store.
class FerveloContext {
public:
    // Reserves the log stores at once; throws std::bad_alloc when they cannot be reserved.
    explicit FerveloContext(platform::Services services, LogStoreCapacity capacity = {})
        : services_(std::move(services)), frameQueue_(capacity.QueueSlots), recordStore_(capacity.Records) {}
    FerveloContext(const FerveloContext&) = delete;
    FerveloContext& operator=(const FerveloContext&) = delete;

    platform::Services& services() { return services_; }

    // Frames from the device-link thread to the log page.
    FrameQueue& frameQueue() { return frameQueue_; }
    // The log page's records in time order.
    RecordStore& recordStore() { return recordStore_; }
    // The NXP flash library: loaded at the first NXP firmware update, kept for the run.
    NxpFlashLibrary& nxpFlashLibrary() { return nxpFlashLibrary_; }

    StartArguments startArguments;
    // The folder Fervelo works in, where DU.TXT and RAW.DAT go: the process's current folder at
    // start, which the choice of the settings folder may move to the data folder.
    QString workingFolder = QDir::currentPath();
    FerveloSettings settings;
    DiagramItemSettings itemSettings;
    // Tests carry out the device-link thread's passes and the pages' timer ticks themselves, in
    // turn on the virtual clock: the thread is made but not started, and no page timer runs.
    bool stepByHand = false;

private:
    platform::Services services_;
    FrameQueue frameQueue_;
    RecordStore recordStore_;
    NxpFlashLibrary nxpFlashLibrary_;
};

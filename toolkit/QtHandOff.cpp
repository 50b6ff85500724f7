/*
 * Builds a HandOff that queues each step, even when posted from the context's own thread.
 */
#include "toolkit/QtHandOff.h"

#include <QMetaObject>

namespace tk {

std::shared_ptr<HandOff> qtHandOff(QObject* context)
{
    return std::make_shared<HandOff>([context](std::function<void()> step) {
        QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
    });
}

} // namespace tk

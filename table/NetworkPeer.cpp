/*
 * Encodes our move as a protocol message and queues its payload.
 */
#include "table/NetworkPeer.h"

#include "net/Protocol.h"

void NetworkPeer::sendMove(int column, int row)
{
    thread_->queueMove(net::move(column, row).payload);
}

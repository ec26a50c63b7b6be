/*
 * Holds its own reference to the callback for as long as the record lives.
 */
#include "java/process/QueuedCommand.h"

#include "platform/com/oleauto.h"

QueuedCommand::QueuedCommand(const CString& text, bool echo, IDispatch* callback, const VARIANT* data)
    : echo(echo ? 1 : 0), text(text)
{
    this->callback = callback;
    if (callback) callback->AddRef();
    // VariantCopy clears its target first, so the target must already be initialised.
    VariantInit(&this->data);
    if (data) VariantCopy(&this->data, data);
}

QueuedCommand::~QueuedCommand()
{
    if (callback) callback->Release();
    callback = nullptr;
    VariantClear(&data);
}

/*
 * Sends a request without data and hands the five sizes of the reply to JDWPIDSizes, from which
 * identifiers made afterwards take their length.
 */
#include "java/jdwp/CJPDAIDSizesCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASimpleCommandData.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPIDSizes.h"
#include "java/jdwp/JDWPPacketReader.h"

int CJPDAIDSizesCommand::Send(CJDWChannel& channel)
{
    CJPDASimpleCommandData(jdwp::SET_VIRTUAL_MACHINE, jdwp::CMD_ID_SIZES).Prepare(channel, m_commandId);
    return 1;
}

int CJPDAIDSizesCommand::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    int sizes[5];
    for (int& s : sizes) s = reader.ReadI32();
    if (reader.Failed()) return -1;
    // When Set refuses the sizes, all five are reported in reply order before the connection ends.
    // The result is still 1, because the reply itself could be read.
    if (!JDWPIDSizes::Set(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4])) {
        CString text;
        text.Format(u"The Java VM reported identifier sizes this debugger cannot use (%i %i %i %i %i); "
                    u"ending the connection\r\n",
                    sizes[0], sizes[1], sizes[2], sizes[3], sizes[4]);
        channel.Write(text);
        channel.EndConnection();
    }
    return 1;
}

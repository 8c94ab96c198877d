/*
 * Checks the serial port listing against a fake device tree. listSerialDevices reads the tree's
 * roots and lists the tty nodes with USB ones before ttyS0, each with its by-id stable name and a
 * description where the tree gives them. A name typed in the port field joins the list only when
 * it names an existing device that is not listed already. findSerialDevice and serialPortExists
 * take any name of a device, and searchCandidates orders the names a port search tries, the typed
 * one first.
 */
#include "core/serial/port_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/serial/port_search.h"
#include "core/serial/texts.h"
#include "fake_devices.h"

using namespace flowtile::serial;
namespace fs = std::filesystem;

namespace {

// The listing over a fake computer (fake_devices.h).
class FakeComputer : public ::testing::Test {
protected:
    flowtile::serial::testing::FakeDeviceTree tree;
    // roots and root refer into tree, so they must be declared after it to be initialised from a
    // built tree, and they stay valid only while the fixture lives.
    const DeviceRoots& roots = tree.roots();
    const std::filesystem::path& root = tree.root();
    std::string dev(const std::string& name) const { return tree.dev(name); }
};

TEST_F(FakeComputer, ListsRealPortsUsbFirstWithStableNamesAndDescriptions) {
    // An empty typed name adds nothing, so got holds only what the fake tree has.
    const std::vector<SerialDevice> got = listSerialDevices({}, roots);
    struct Want {
        std::string device, stable, description;
    };
    // ttyUSB10 comes after ttyUSB2, so node numbers compare as numbers, not as text (as text "10"
    // would sort before "2"); a device with no stable name or description keeps an empty string
    // there.
    const std::vector<Want> want = {
        {dev("ttyUSB0"), dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"),
         "FTDI FT232R USB UART"},
        {dev("ttyUSB1"), "", "USB 1a86:7523"},
        {dev("ttyUSB2"), "", ""},
        {dev("ttyUSB10"), "", "FTDI FT230X Basic UART"},  // not "FTDI FTDI …"
        {dev("ttyACM0"), dev("serial/by-id/usb-Arduino_Uno_85-if00"), "Arduino (www.arduino.cc)"},
        {dev("ttyS0"), "", ""},
    };
    // Asserted first so the loop below never indexes past the end of got.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].device);
        EXPECT_EQ(got[i].device, want[i].device);
        EXPECT_EQ(got[i].stableName, want[i].stable);
        EXPECT_EQ(got[i].description, want[i].description);
        EXPECT_FALSE(got[i].named);
    }
    // The settings keep the stable name where there is one.
    EXPECT_EQ(got[0].portName(), want[0].stable);
    // With no stable name, portName falls back to the device node.
    EXPECT_EQ(got[1].portName(), dev("ttyUSB1"));
    EXPECT_EQ(serialDeviceLine(got[0]), dev("ttyUSB0") + " (FTDI FT232R USB UART)");
    // The third argument caps the list: 2 keeps only the first two devices.
    EXPECT_EQ(listSerialDevices({}, roots, 2).size(), 2u);
}

TEST_F(FakeComputer, ThePortNamedInTheFieldJoinsTheListWhenItExists) {
    struct Case {
        std::string typed;
        std::size_t count;
        std::string first;
        bool named;
    };
    // Only an existing node that is not listed yet adds a row, placed first with named set: pts/3
    // gives 7. A bare name or by-id link of a listed device, and names that are not devices, leave
    // 6 with ttyUSB0 first.
    const Case cases[] = {
        {dev("pts/3"), 7, dev("pts/3"), true},  // the virtual board's terminal
        {"ttyUSB1", 6, dev("ttyUSB0"), false},  // listed already
        {dev("serial/by-id/usb-Arduino_Uno_85-if00"), 6, dev("ttyUSB0"), false},
        {"COM1", 6, dev("ttyUSB0"), false},  // no such device here
        {dev("pts/9"), 6, dev("ttyUSB0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<SerialDevice> got = listSerialDevices(c.typed, roots);
        ASSERT_EQ(got.size(), c.count);
        EXPECT_EQ(got[0].device, c.first);
        EXPECT_EQ(got[0].named, c.named);
    }
}

TEST_F(FakeComputer, APortNameFindsItsDeviceByAnyOfItsNames) {
    const std::vector<SerialDevice> devices = listSerialDevices({}, roots);
    const std::string stable = dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
    // The link is made after devices was listed, so the lookup must follow it to the stable name
    // and on to ttyUSB0 when it is called.
    fs::create_symlink(stable, root / "dev/robot");  // a link of the user's own
    for (const std::string& name : {dev("ttyUSB0"), std::string("ttyUSB0"), stable, dev("robot")}) {
        SCOPED_TRACE(name);
        const SerialDevice* d = findSerialDevice(devices, name, roots);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->device, dev("ttyUSB0"));
        EXPECT_TRUE(serialPortExists(name, roots));
    }
    // pts/3 exists but is not in devices, which was listed with nothing typed, so findSerialDevice
    // returns null while serialPortExists still returns true.
    for (const std::string& name : {std::string("COM1"), std::string(), dev("pts/3")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(findSerialDevice(devices, name, roots), nullptr);
    }
    EXPECT_FALSE(serialPortExists("COM1", roots));
    EXPECT_TRUE(serialPortExists(dev("pts/3"), roots));
}

TEST_F(FakeComputer, TheSearchTriesTheTypedPortFirstAndEveryDeviceOnce) {
    const std::vector<SerialDevice> devices = listSerialDevices(dev("pts/3"), roots);
    const std::string ftdi = dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
    const std::string arduino = dev("serial/by-id/usb-Arduino_Uno_85-if00");
    // The typed node comes first, then each listed device once by its portName, so the stable name
    // stands in for ttyUSB0 and for ttyACM0.
    EXPECT_EQ(searchCandidates(dev("pts/3"), devices),
              (std::vector<std::string>{dev("pts/3"), ftdi, dev("ttyUSB1"), dev("ttyUSB2"),
                                        dev("ttyUSB10"), arduino, dev("ttyS0")}));
    // A device typed by its node is not tried again by its stable name.
    const std::vector<std::string> typedNode = searchCandidates(dev("ttyUSB0"), devices);
    EXPECT_EQ(typedNode.front(), dev("ttyUSB0"));
    // Typing ttyUSB0 takes the place of its stable name rather than adding to it: 7 names, as many
    // as the list holds.
    EXPECT_EQ(std::count(typedNode.begin(), typedNode.end(), ftdi), 0);
    EXPECT_EQ(typedNode.size(), 7u);
    EXPECT_EQ(searchCandidates("COM1", devices).front(), "COM1");
    EXPECT_EQ(searchCandidates("", devices).front(), dev("pts/3"));
}

// Nothing to look at: no ports, no failure.
TEST(PortList, AComputerWithoutTheFoldersHasNoPorts) {
    // Neither root exists, so listing returns an empty list instead of failing, and the
    // nonexistent COM1 does not join it.
    const DeviceRoots nowhere{"/nonexistent/dev/", "/nonexistent/sys/"};
    EXPECT_TRUE(listSerialDevices("COM1", nowhere).empty());
    EXPECT_EQ(detectedPortsText(1, {}),
              "No serial port was found: connect the robot's USB cable, or type the virtual "
              "board's terminal (/dev/pts/N).");
    EXPECT_EQ(portMissingText(1, "COM1"), "COM1 does not exist on this computer.");
}

}  // namespace

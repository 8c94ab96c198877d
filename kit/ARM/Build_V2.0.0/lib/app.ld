/* The application's place in the TM4C1233H6PZ: flash from 0x2800 (the boot
 * loader owns the first 10 KiB), 24 KiB of SRAM. The vector table comes
 * first so that the boot loader finds the stack pointer and reset handler at
 * 0x2800 and 0x2804. */
ENTRY(Reset_Handler)

MEMORY
{
    FLASH (rx) : ORIGIN = 0x00002800, LENGTH = 0x00010000 - 0x00002800
    SRAM (rwx) : ORIGIN = 0x20000000, LENGTH = 24K
}

_estack = ORIGIN(SRAM) + LENGTH(SRAM);

SECTIONS
{
    .isr_vector ORIGIN(FLASH) :
    {
        KEEP(*(.isr_vector))
    } > FLASH

    .text :
    {
        *(.text .text.*)
        *(.rodata .rodata.*)
        KEEP(*(.init))
        KEEP(*(.fini))
        . = ALIGN(4);
    } > FLASH

    .ARM.exidx :
    {
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
    } > FLASH

    _sidata = LOADADDR(.data);

    .data :
    {
        . = ALIGN(4);
        _sdata = .;
        *(.data .data.*)
        . = ALIGN(4);
        _edata = .;
    } > SRAM AT > FLASH

    .bss (NOLOAD) :
    {
        . = ALIGN(4);
        _sbss = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        _ebss = .;
    } > SRAM

    /* the heap (malloc) may grow up to the stack's reserve of 2 KiB */
    _heap_limit = _estack - 2048;
    ASSERT(_heap_limit >= _ebss, "Error: not enough RAM left for the stack")
}

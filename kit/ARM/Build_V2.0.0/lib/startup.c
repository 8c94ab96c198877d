/*
 * Start-up of the board program: the vector table (placed first in the
 * application's flash at 0x2800 by app.ld) and the reset handler, which sets
 * up RAM, switches the floating-point unit on and calls main.
 */
#include <stdint.h>

#include "tm4c_regs.h"

extern uint32_t _sidata, _sdata, _edata, _sbss, _ebss, _estack;
extern int main(void);

void Reset_Handler(void);
void Default_Handler(void);
void NMI_Handler(void) __attribute__((weak, alias("Default_Handler")));
void HardFault_Handler(void) __attribute__((weak, alias("Default_Handler")));
void SysTick_Handler(void) __attribute__((weak, alias("Default_Handler")));
void UART0_Handler(void) __attribute__((weak, alias("Default_Handler")));
void I2C0_Handler(void) __attribute__((weak, alias("Default_Handler")));
void TIMER2A_Handler(void) __attribute__((weak, alias("Default_Handler")));

#define Q_IRQ_COUNT 139

typedef void (*q_vector_t)(void);

/* Entry 0 is the initial stack pointer, entry 1 the reset handler; the
 * interrupts the library uses override the default entries. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverride-init"
__attribute__((section(".isr_vector"), used)) const q_vector_t q_vectors[16 + Q_IRQ_COUNT] = {
    [0] = (q_vector_t)(uintptr_t)&_estack,
    [1] = Reset_Handler,
    [2] = NMI_Handler,
    [3] = HardFault_Handler,
    [4 ... 14] = Default_Handler,
    [15] = SysTick_Handler,
    [16 ... 16 + Q_IRQ_COUNT - 1] = Default_Handler,
    [16 + INT_UART0] = UART0_Handler,
    [16 + INT_I2C0] = I2C0_Handler,
    [16 + INT_TIMER2A] = TIMER2A_Handler,
};
#pragma GCC diagnostic pop

void Reset_Handler(void)
{
    uint32_t *src = &_sidata;
    uint32_t *dst;
    for (dst = &_sdata; dst < &_edata;) *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;) *dst++ = 0;
    SCB_CPACR |= 0xFu << 20; /* full access to the floating-point unit */
    SCB_VTOR = (uint32_t)(uintptr_t)q_vectors;
    __asm volatile("dsb\n isb" ::: "memory");
    main();
    for (;;) {
    }
}

void Default_Handler(void)
{
    for (;;) {
    }
}

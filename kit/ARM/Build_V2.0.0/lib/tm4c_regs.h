/* TM4C1233H6PZ registers used by the controller library (addresses from the
 * device's memory map; only what the library touches). */
#ifndef TM4C_REGS_H
#define TM4C_REGS_H

#include <stdint.h>

/* Casts the address to a volatile 32-bit pointer and dereferences it, so each use is a real bus
   access that the compiler may not cache, merge or drop, and the result is an lvalue, so
   "SYSCTL_RCC |= x" works directly. */
#define REG32(addr) (*(volatile uint32_t *)(uintptr_t)(addr))

/* System control */
#define SYSCTL_BASE 0x400FE000u
#define SYSCTL_RIS REG32(SYSCTL_BASE + 0x050u)
#define SYSCTL_RCC REG32(SYSCTL_BASE + 0x060u)
#define SYSCTL_RCC2 REG32(SYSCTL_BASE + 0x070u)
#define SYSCTL_RCGCTIMER REG32(SYSCTL_BASE + 0x604u)
#define SYSCTL_RCGCGPIO REG32(SYSCTL_BASE + 0x608u)
#define SYSCTL_RCGCUART REG32(SYSCTL_BASE + 0x618u)
#define SYSCTL_RCGCI2C REG32(SYSCTL_BASE + 0x620u)
#define SYSCTL_RCGCADC REG32(SYSCTL_BASE + 0x638u)
/* Each PR register sits 0x400 above its RCGC counterpart (RCGCGPIO 0x608 and PRGPIO 0xA08,
   RCGCTIMER 0x604 and PRTIMER 0xA04). */
#define SYSCTL_PRGPIO REG32(SYSCTL_BASE + 0xA08u)
#define SYSCTL_PRTIMER REG32(SYSCTL_BASE + 0xA04u)
#define SYSCTL_RIS_PLLLRIS 0x40u

/* GPIO ports (APB aperture); register offsets */
#define GPIO_PORTA 0x40004000u
/* The port bases do not follow one step: A to D are 0x1000 apart, E to H start again at
   0x40024000, and J is further on, so a port's address cannot be computed from its letter. */
#define GPIO_PORTB 0x40005000u
#define GPIO_PORTC 0x40006000u
#define GPIO_PORTD 0x40007000u
#define GPIO_PORTE 0x40024000u
#define GPIO_PORTF 0x40025000u
#define GPIO_PORTG 0x40026000u
#define GPIO_PORTH 0x40027000u
#define GPIO_PORTJ 0x4003D000u
/* 0x3FC is 0xFF shifted left by 2, the same address GPIO_DATA(port, 0xFF) gives, so all eight pins
   are read or written. */
#define GPIO_DATA_ALL 0x3FCu
#define GPIO_DIR 0x400u
#define GPIO_AFSEL 0x420u
#define GPIO_ODR 0x50Cu
#define GPIO_PUR 0x510u
#define GPIO_DEN 0x51Cu
#define GPIO_LOCK 0x520u
#define GPIO_CR 0x524u
#define GPIO_AMSEL 0x528u
#define GPIO_PCTL 0x52Cu
#define GPIO_LOCK_KEY 0x4C4F434Bu
/* masked data access: only the pins in mask are read or written */
#define GPIO_DATA(port, mask) REG32((port) + ((uint32_t)(mask) << 2))
/* Plain access by offset, e.g. GPIO_REG(GPIO_PORTB, GPIO_DEN) is the word at 0x4000551C. */
#define GPIO_REG(port, off) REG32((port) + (off))

/* UART0 */
#define UART0_BASE 0x4000C000u
#define UART_DR 0x000u
#define UART_FR 0x018u
#define UART_IBRD 0x024u
#define UART_FBRD 0x028u
#define UART_LCRH 0x02Cu
#define UART_CTL 0x030u
#define UART_IFLS 0x034u
#define UART_IM 0x038u
#define UART_MIS 0x040u
#define UART_ICR 0x044u
/* These flags share values with UART_INT_RX and UART_INT_TX but belong to UART_FR, not to the
   interrupt registers. */
#define UART_FR_TXFF 0x20u
#define UART_FR_RXFE 0x10u
#define UART_INT_RX 0x10u
#define UART_INT_TX 0x20u
#define UART_INT_RT 0x40u

/* I2C0 */
#define I2C0_BASE 0x40020000u
#define I2C_MSA 0x000u
#define I2C_MCS 0x004u
#define I2C_MDR 0x008u
#define I2C_MTPR 0x00Cu
#define I2C_MCR 0x020u
#define I2C_SOAR 0x800u
#define I2C_SCSR 0x804u
#define I2C_SDR 0x808u
#define I2C_SIMR 0x80Cu
#define I2C_SICR 0x818u
#define I2C_MCS_RUN 0x01u
#define I2C_MCS_START 0x02u
#define I2C_MCS_STOP 0x04u
#define I2C_MCS_ACK 0x08u
/* I2C_MCS means different things when read and when written: RUN and BUSY are both 0x01, START and
   ERROR both 0x02. */
#define I2C_MCS_BUSY 0x01u
#define I2C_MCS_ERROR 0x02u
#define I2C_MCR_MFE 0x10u
#define I2C_MCR_SFE 0x20u
#define I2C_SCSR_RREQ 0x01u
#define I2C_SCSR_TREQ 0x02u
#define I2C_SCSR_FBR 0x04u

/* ADC0, sample sequencer 3 (one sample per start) */
#define ADC0_BASE 0x40038000u
#define ADC_ACTSS 0x000u
#define ADC_RIS 0x004u
#define ADC_ISC 0x00Cu
#define ADC_EMUX 0x014u
#define ADC_PSSI 0x028u
#define ADC_SSMUX3 0x0A0u
#define ADC_SSCTL3 0x0A4u
#define ADC_SSFIFO3 0x0A8u
#define ADC_SSEMUX3 0x0B8u /* selects AIN16 .. AIN23 */
/* Bit 3, the bit for sequencer 3 in ADC_ACTSS, ADC_PSSI, ADC_RIS and ADC_ISC. */
#define ADC_SS3 0x08u

/* General-purpose timers */
#define TIMER0_BASE 0x40030000u
#define TIMER1_BASE 0x40031000u
#define TIMER2_BASE 0x40032000u
#define TIMER3_BASE 0x40033000u
#define TIMER_CFG 0x000u
#define TIMER_TAMR 0x004u
#define TIMER_TBMR 0x008u
#define TIMER_CTL 0x00Cu
#define TIMER_IMR 0x018u
#define TIMER_ICR 0x024u
#define TIMER_TAILR 0x028u
#define TIMER_TBILR 0x02Cu
#define TIMER_TAMATCHR 0x030u
#define TIMER_TBMATCHR 0x034u
#define TIMER_TAR 0x048u
#define TIMER_CTL_TAEN 0x001u
#define TIMER_CTL_TBEN 0x100u
#define TIMER_MR_PWM 0x0Au     /* alternate mode PWM, periodic */
#define TIMER_MR_ONESHOT 0x01u
#define TIMER_MR_PERIODIC 0x02u
#define TIMER_INT_TATO 0x01u

/* Core peripherals */
#define SYSTICK_CTRL REG32(0xE000E010u)
#define SYSTICK_LOAD REG32(0xE000E014u)
#define SYSTICK_VAL REG32(0xE000E018u)
/* Interrupt n is bit n of EN0 for n below 32 and bit n-32 of EN1 otherwise, so all three numbers
   below fall in EN0. */
#define NVIC_EN0 REG32(0xE000E100u)
#define NVIC_EN1 REG32(0xE000E104u)
#define NVIC_DIS0 REG32(0xE000E180u)
#define NVIC_DIS1 REG32(0xE000E184u)
#define NVIC_DIS2 REG32(0xE000E188u)
#define NVIC_DIS3 REG32(0xE000E18Cu)
#define NVIC_DIS4 REG32(0xE000E190u)
#define SCB_VTOR REG32(0xE000ED08u)
#define SCB_AIRCR REG32(0xE000ED0Cu)
#define SCB_CPACR REG32(0xE000ED88u)
#define SCB_AIRCR_RESET 0x05FA0004u

/* Interrupt numbers */
#define INT_UART0 5
/* Each number is also the vector-table slot 16 + n that startup.c fills. */
#define INT_I2C0 8
#define INT_TIMER2A 23

#endif /* TM4C_REGS_H */

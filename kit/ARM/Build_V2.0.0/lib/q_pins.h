/*
 * Pin map of the Vantor controller board (TM4C1233H6PZ). Every pin the
 * library drives is named here and nowhere else.
 *
 *   CN1 .. CN20   analogue inputs AIN0 .. AIN19; as outputs, PING or servo
 *                 connectors the same pin is used as a plain GPIO
 *   UART0         PA0 (RX), PA1 (TX): the serial line to the PC
 *   I2C0          PB2 (SCL), PB3 (SDA): LCD, compass, motor board, sub boards
 *   motors        PWM from timer 0 A/B (PB6, PB7) and timer 1 A (PF2);
 *                 direction pairs on PA2/PA3, PA4/PA5, PA6/PA7
 *   LEDs          GRN PF3, RED1 PF1, RED2 PG0, RED3 PG1, GRN2 PG2, GRN3 PG3
 *   start switch  PF4, to ground, internal pull-up
 */
#ifndef Q_PINS_H
#define Q_PINS_H

#include "tm4c_regs.h"

typedef struct {
    uint32_t port; /* GPIO port base */
    uint8_t pin;   /* 0 .. 7 */
    uint8_t ain;   /* analogue channel */
} q_pin_t;

/* RCGCGPIO bit of a port */
#define Q_PORT_BIT(port)                                           \
    ((port) == GPIO_PORTA ? 0x001u : (port) == GPIO_PORTB ? 0x002u \
   : (port) == GPIO_PORTC ? 0x004u : (port) == GPIO_PORTD ? 0x008u \
   : (port) == GPIO_PORTE ? 0x010u : (port) == GPIO_PORTF ? 0x020u \
   : (port) == GPIO_PORTG ? 0x040u : (port) == GPIO_PORTH ? 0x080u \
   : 0x100u)
#define Q_PORTS_USED 0x1FFu /* A .. H and J */

#define Q_CN_PINS                                                              \
    {                                                                          \
        {GPIO_PORTE, 3, 0}, {GPIO_PORTE, 2, 1}, {GPIO_PORTE, 1, 2},            \
        {GPIO_PORTE, 0, 3}, {GPIO_PORTD, 7, 4}, {GPIO_PORTD, 6, 5},            \
        {GPIO_PORTD, 5, 6}, {GPIO_PORTD, 4, 7}, {GPIO_PORTE, 5, 8},            \
        {GPIO_PORTE, 4, 9}, {GPIO_PORTB, 4, 10}, {GPIO_PORTB, 5, 11},          \
        {GPIO_PORTD, 3, 12}, {GPIO_PORTD, 2, 13}, {GPIO_PORTD, 1, 14},         \
        {GPIO_PORTD, 0, 15}, {GPIO_PORTH, 0, 16}, {GPIO_PORTH, 1, 17},         \
        {GPIO_PORTH, 2, 18}, {GPIO_PORTH, 3, 19},                              \
    }

/* Serial line: UART0 on PA0/PA1, port control value 1 */
#define Q_UART_PORT GPIO_PORTA
#define Q_UART_PINS 0x03u
#define Q_UART_PCTL 0x00000011u
#define Q_UART_BAUD 115200u

/* I2C0 on PB2 (SCL) / PB3 (SDA), port control value 3 */
#define Q_I2C_PORT GPIO_PORTB
#define Q_I2C_SCL 0x04u
#define Q_I2C_SDA 0x08u
#define Q_I2C_PCTL 0x00003300u
#define Q_I2C_KHZ 100u

/* Motors: PWM output pin with its timer, and the direction pair */
typedef struct {
    uint32_t pwm_port;
    uint8_t pwm_pin;
    uint32_t timer;    /* timer block */
    uint8_t timer_b;   /* 0: half A, 1: half B */
    uint32_t dir_port;
    uint8_t dir_fwd;   /* pin bit set when running forward */
    uint8_t dir_rev;   /* pin bit set when running backwards */
} q_motor_pin_t;

#define Q_MOTOR_PINS                                                      \
    {                                                                     \
        {GPIO_PORTB, 6, TIMER0_BASE, 0, GPIO_PORTA, 0x04u, 0x08u},        \
        {GPIO_PORTB, 7, TIMER0_BASE, 1, GPIO_PORTA, 0x10u, 0x20u},        \
        {GPIO_PORTF, 2, TIMER1_BASE, 0, GPIO_PORTA, 0x40u, 0x80u},        \
    }
#define Q_MOTOR_PCTL 7u             /* timer capture/compare function */
#define Q_MOTOR_PWM_HZ 20000u

/* LEDs in the order of set_Led's numbers: GRN, RED1, RED2, RED3, GRN2, GRN3 */
#define Q_LED_PINS                                                              \
    {                                                                           \
        {GPIO_PORTF, 3, 0}, {GPIO_PORTF, 1, 0}, {GPIO_PORTG, 0, 0},             \
        {GPIO_PORTG, 1, 0}, {GPIO_PORTG, 2, 0}, {GPIO_PORTG, 3, 0},             \
    }

/* Start switch: pressed reads 0 */
#define Q_START_PORT GPIO_PORTF
#define Q_START_PIN 0x10u

/* Timers for servo pulses (2 A, one-shot) and time measurement (3, 32-bit) */
#define Q_SERVO_TIMER TIMER2_BASE
#define Q_MEASURE_TIMER TIMER3_BASE

/* I2C devices (7-bit addresses) */
#define Q_I2C_LCD 0x3Eu       /* 16x2 character LCD */
#define Q_I2C_HMC 0x1Eu       /* magnetic compass */
#define Q_I2C_BNO 0x28u       /* 9-axis orientation sensor */
#define Q_I2C_DIR 0x60u       /* direction sensor board */
#define Q_I2C_MCB 0x20u       /* six-channel motor board */
#define Q_I2C_SUB(board) ((uint8_t)(((board) * 2 + 46) >> 1)) /* sub board 1 .. 8 */

/* Core clock after the PLL is set up: 80 MHz from a 16 MHz crystal */
#define Q_SYSCLK_HZ 80000000u

#endif /* Q_PINS_H */
